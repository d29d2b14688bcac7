#include "modules/people/demo_externals.h"

#include <array>

namespace korvel::seed {

std::size_t seed_demo_externals(people::ExternalContacts& externals) {
    const std::array<people::ExternalContact, 3> contacts{{
        {0, "contato@graficaaurora.example", "Vera", "Nunes", "Gráfica Aurora", "+55 11 3322-4100"},
        {0, "comissao.medicina2026@turmas.example", "Otávio", "Prado", "Comissão de Formatura Medicina 2026",
         "+55 11 98765-2026"},
        {0, "eventos@buffetjardim.example", "Sílvia", "Ramos", "Buffet Jardim", ""},
    }};
    std::size_t added = 0;
    for (const auto& contact : contacts) {
        if (externals.add(contact)) ++added;
    }
    return added;
}

}  // namespace korvel::seed
