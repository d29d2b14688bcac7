// The module list's installation: services reach the modules after the one offering them, and a list in the
// wrong order stops start-up with an error naming the module and the service it lacks.
#include "app/module_list.h"

#include <gtest/gtest.h>

#include <string>

#include "modules/people/install.h"
#include "support/module_harness.h"

namespace korvel::module_list_test {
namespace {

// Stand-ins for what modules offer one another.
struct Clock {
    int now = 0;
};
struct Calendar {
    Clock& clock;
};

Clock the_clock{42};

void offers_clock(ModuleContext& context) { context.services.provide(the_clock); }
void offers_clock_again(ModuleContext& context) { context.services.provide(the_clock); }
void needs_clock(ModuleContext& context) {
    auto calendar = std::make_shared<Calendar>(Calendar{context.services.need<Clock>()});
    context.services.provide(*calendar);
    context.keep.push_back(std::move(calendar));
}

class ModuleList : public ::testing::Test, protected testing::ModuleHarness {};

TEST_F(ModuleList, AModuleGetsTheServiceAnEarlierOneOffers) {
    app::install_modules({{"clock", &offers_clock}, {"calendar", &needs_clock}}, modules_);
    EXPECT_EQ(&modules_.services.need<Calendar>().clock, &the_clock);
}

TEST_F(ModuleList, AWrongOrderOrADoubleOfferStopsTheInstallationNamingBoth) {
    struct Case {
        std::vector<app::ModuleEntry> modules;
        std::vector<std::string> named;
    };
    const std::vector<Case> cases = {
        {{{"calendar", &needs_clock}, {"clock", &offers_clock}},
         {"module 'calendar' needs", "Clock", "no module installed before it offers"}},
        {{{"clock", &offers_clock}, {"clock-too", &offers_clock_again}},
         {"module 'clock-too' offers", "Clock", "module 'clock' offers already"}},
        // The service's own modules: people needs the accounts' store.
        {{{"people", &korvel::people::install}}, {"module 'people' needs", "korvel::accounts::Storage"}},
    };
    for (const auto& wrong : cases) {
        auto context = new_context();
        try {
            app::install_modules(wrong.modules, context);
            ADD_FAILURE() << "installed although: " << wrong.named.front();
        } catch (const ModuleWiringError& error) {
            for (const auto& part : wrong.named)
                EXPECT_NE(std::string(error.what()).find(part), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace korvel::module_list_test
