#pragma once

#include <QObject>

namespace korvel::platform {

// Turns the system's polite stop requests (SIGTERM, SIGINT, SIGHUP on Linux) into a normal application exit,
// so the web view flushes its storage and the process exits with status 0.
void quitOnTerminationSignals(QObject* owner);

}  // namespace korvel::platform
