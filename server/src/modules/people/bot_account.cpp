#include "modules/people/bot_account.h"

namespace korvel::people {

nlohmann::json bot_user_json() {
    return {{"id", kBotId},
            {"name", "Korvel"},
            {"initials", "K"},
            {"presence", "available"},
            {"statusText", "Avisos automáticos"},
            {"role", "Assistente automático"}};
}

}  // namespace korvel::people
