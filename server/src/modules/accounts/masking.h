#pragma once

#include <string>
#include <string_view>

namespace korvel::accounts {

// How a code's destination is shown before sign-in: enough to recognise it, too little to learn it.
// "bruno.costa@demo.korvel.test" gives "b•••••••••a@demo.korvel.test"; a local part of one or two characters
// keeps only its first ("ab@x.org" gives "a•••@x.org").
std::string mask_email(std::string_view email);
// The last four digits: "+55 11 99810-1005" gives "•••• •••• 1005"; fewer than six digits show none.
std::string mask_phone(std::string_view phone);

}  // namespace korvel::accounts
