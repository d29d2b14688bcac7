#include <sys/stat.h>

#include <iostream>
#include <variant>

#include "app/server_app.h"
#include "config/settings.h"

int main(int argc, char** argv) {
    // The database, its journal, stored files and uploads hold everyone's messages: nobody else may read
    // them.
    umask(077);
    auto parsed = korvel::config::parse_settings(argc, argv);
    if (auto* exit = std::get_if<korvel::config::SettingsExit>(&parsed)) {
        (exit->code == 0 ? std::cout : std::cerr) << exit->message;
        if (!exit->message.empty() && exit->message.back() != '\n')
            (exit->code == 0 ? std::cout : std::cerr) << '\n';
        return exit->code;
    }
    return korvel::app::run_server(std::get<korvel::config::Settings>(parsed));
}
