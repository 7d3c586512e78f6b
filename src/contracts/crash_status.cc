/*
 * Builds the JSON text of a crash in the caller's buffer, byte by byte and without allocating.
 * formatCrashStatus writes the fixed keys itself and passes each value to a string or number
 * helper. All of them end in put, which alone checks the capacity, so no other step needs a check
 * and the overflow flag is read once, at the end.
 */
#include "contracts/crash_status.h"

namespace {

// Appends into a fixed buffer; once something does not fit, nothing more is
// written and the result is 0.
struct Writer {
  char* out;
  size_t capacity;
  size_t length = 0;
  bool overflow = false;

  void put(char c) {
    if (length >= capacity) {
      overflow = true;
      return;
    }
    out[length++] = c;
  }
  void text(const char* s) {
    while (*s != '\0') put(*s++);
  }
  void hexDigits(uint64_t v, int digits) {
    static const char kHex[] = "0123456789abcdef";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) put(kHex[(v >> shift) & 15]);
  }
  void quoted(const char* s) {
    put('"');
    for (; *s != '\0'; ++s) {
      // Unsigned, because where char is signed a UTF-8 byte from 0x80 up would be negative and be
      // escaped as a control byte.
      unsigned char c = static_cast<unsigned char>(*s);
      const char* shortForm = c == '\b'   ? "\\b"
                              : c == '\f' ? "\\f"
                              : c == '\n' ? "\\n"
                              : c == '\r' ? "\\r"
                              : c == '\t' ? "\\t"
                                          : nullptr;
      if (c == '"' || c == '\\') {
        put('\\');
        put(static_cast<char>(c));
      } else if (shortForm != nullptr) {
        text(shortForm);
      } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
        text("\\u00");
        hexDigits(c, 2);
      } else {
        put(static_cast<char>(c));
      }
    }
    put('"');
  }
  void decimal(uint64_t v) {
    // The largest value, 2^64 - 1, has 20 digits.
    char digits[20];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    while (n > 0) put(digits[--n]);
  }
  void hex(uint64_t v) {
    // Stopping at 16 avoids a shift by 64, which is undefined; 0xABC gives 3 digits, 0 gives 1.
    int digits = 1;
    while (digits < 16 && (v >> (4 * digits)) != 0) ++digits;
    put('"');
    text("0x");
    hexDigits(v, digits);
    put('"');
  }
};

}  // namespace

size_t formatCrashStatus(const CrashStatus& crash, char* out, size_t capacity) {
  Writer w{out, capacity};
  w.text("{\"address\":");
  w.hex(crash.address);
  w.text(",\"code\":");
  w.decimal(crash.code);
  w.text(",\"entry\":");
  w.quoted(crash.entry != nullptr ? crash.entry : "none");
  w.text(",\"message\":");
  w.quoted(crash.message != nullptr ? crash.message : "");
  w.text(",\"signal\":");
  w.quoted(crash.signal != nullptr ? crash.signal : "");
  w.text(",\"state\":\"crashed\"}");
  // No NUL is added, so the text ends only by this length.
  return w.overflow ? 0 : w.length;
}
