#pragma once

#include <QWebEngineScript>

namespace korvel::window {

// The script that gives every page of the profile its window.__KORVEL_HOST__ before any page script runs.
QWebEngineScript bridgeScript();

}  // namespace korvel::window
