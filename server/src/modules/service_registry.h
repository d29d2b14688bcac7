#pragma once

#include <boost/core/demangle.hpp>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace korvel {

// A module needs a service that no module installed before it offers, or two modules offer the same one:
// the service does not start.
class ModuleWiringError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What the domain modules offer one another, by type. While it is installed, a module provides the services
// it made (they live as long as the server) and needs those of the modules installed before it; the errors
// name the module being installed and the service.
class ServiceRegistry {
  public:
    // The module now being installed.
    void begin_module(std::string module) { installing_ = std::move(module); }
    const std::string& installing() const { return installing_; }

    template <class Service>
    void provide(Service& service) {
        const auto [offer, added] = offers_.try_emplace(typeid(Service), Offer{&service, installing_});
        if (!added) {
            throw ModuleWiringError("module '" + installing_ + "' offers " + name_of<Service>() +
                                    ", which module '" + offer->second.module + "' offers already");
        }
    }

    template <class Service>
    Service& need() const {
        const auto offer = offers_.find(typeid(Service));
        if (offer == offers_.end()) {
            throw ModuleWiringError("module '" + installing_ + "' needs " + name_of<Service>() +
                                    ", which no module installed before it offers");
        }
        return *static_cast<Service*>(offer->second.service);
    }

  private:
    struct Offer {
        void* service;
        std::string module;
    };

    template <class Service>
    static std::string name_of() {
        return boost::core::demangle(typeid(Service).name());
    }

    std::unordered_map<std::type_index, Offer> offers_;
    std::string installing_;
};

}  // namespace korvel
