// The locale for the terminal's encoding (see terminal_locale.h).
#include "host/terminal/terminal_locale.h"

#include <langinfo.h>
#include <locale.h>
#include <string.h>

#include <cstdlib>
#include <initializer_list>

namespace termdisplay {

bool utf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (strcmp(codeset, "UTF-8") == 0 || strcmp(codeset, "utf8") == 0);
}

bool localeSaysUtf8() {
  if (utf8Locale()) return true;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != 0) return false;
  }
  return true;
}

// For a UTF-8 terminal the library needs a UTF-8 locale, whatever the environment names; for
// an 8-bit one the C locale, in which it writes nothing but ASCII.
void chooseLocale(bool utf8) {
  if (!utf8) {
    setlocale(LC_CTYPE, "C");
    return;
  }
  if (utf8Locale()) return;
  if (setlocale(LC_CTYPE, "C.UTF-8") && utf8Locale()) return;
  if (setlocale(LC_CTYPE, "en_US.UTF-8") && utf8Locale()) return;
  setlocale(LC_CTYPE, "C");  // no UTF-8 locale at all: ASCII stand-ins
}

}  // namespace termdisplay
