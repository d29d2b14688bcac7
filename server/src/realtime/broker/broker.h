#pragma once

#include <functional>

#include "realtime/broker/envelope.h"

namespace korvel::realtime {

// Applies an envelope to this node's sockets.
using Delivery = std::function<void(Envelope)>;

// Fans envelopes out to every node serving the realtime channel, this one included, each exactly once.
class Broker {
  public:
    virtual ~Broker() = default;
    // Called once, before the first publish; `deliver` may be called from any thread.
    virtual void start(Delivery deliver) = 0;
    // Delivers to this node's sockets before returning and reaches the other nodes afterwards.
    virtual void publish(Envelope envelope) = 0;
};

// A single node: every envelope is delivered on the spot.
class InProcessBroker : public Broker {
  public:
    void start(Delivery deliver) override { deliver_ = std::move(deliver); }
    void publish(Envelope envelope) override { deliver_(std::move(envelope)); }

  private:
    Delivery deliver_;
};

}  // namespace korvel::realtime
