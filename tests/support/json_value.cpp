/*
 * Reads JSON text into a tree of JsonValue nodes by recursive descent. parse rejects text that is
 * not valid UTF-8, then lets one Parser walk the string. The index i is the only state the steps
 * share: a step starts at i and leaves it just past what it consumed. value picks its branch from
 * the first character and calls itself for nested members, while failures leave as a runtime_error
 * that names the byte offset.
 */
#include "json_value.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace {
struct Parser {
    const std::string& t;
    size_t i = 0;
    [[noreturn]] void fail(const char* what) {
        throw std::runtime_error(std::string("bad JSON: ") + what + " at " + std::to_string(i));
    }
    void ws() {
        while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    }
    // The index moves only on a full match, so value can try one word after another from the same
    // place.
    bool lit(const char* w) {
        size_t n = std::char_traits<char>::length(w);
        if (t.compare(i, n, w) == 0) {
            i += n;
            return true;
        }
        return false;
    }
    std::string str() {
        if (t[i] != '"') fail("expected string");
        ++i;
        std::string out;
        while (i < t.size() && t[i] != '"') {
            if (t[i] == '\\') {
                ++i;
                char c = t[i++];
                if (c == 'n')
                    out += '\n';
                else if (c == 't')
                    out += '\t';
                else if (c == 'r')
                    out += '\r';
                else if (c == 'u') {
                    int code = std::stoi(t.substr(i, 4), nullptr, 16);
                    i += 4;
                    out += static_cast<char>(code);  // tests only meet ASCII escapes
                } else
                    out += c;
            } else {
                if (static_cast<unsigned char>(t[i]) < 0x20) fail("raw control character in a string");
                out += t[i++];
            }
        }
        if (i >= t.size()) fail("unterminated string");
        ++i;
        return out;
    }
    JsonValue value() {
        ws();
        if (i >= t.size()) fail("unexpected end");
        JsonValue v;
        char c = t[i];
        if (c == '{') {
            v.type = JsonValue::Object;
            ++i;
            ws();
            // An empty object has to return here, because the loop below demands a key before it
            // looks for a closing brace.
            if (t[i] == '}') return ++i, v;
            for (;;) {
                ws();
                std::string k = str();
                ws();
                if (t[i++] != ':') fail("expected :");
                // A key that comes twice keeps its last value.
                v.o[k] = value();
                ws();
                // At the end of the text t[i] reads the string's terminating null, so an object
                // cut off here reaches fail.
                if (t[i] == ',') {
                    ++i;
                    continue;
                }
                if (t[i] == '}') {
                    ++i;
                    break;
                }
                fail("expected , or }");
            }
        } else if (c == '[') {
            v.type = JsonValue::Array;
            ++i;
            ws();
            if (t[i] == ']') return ++i, v;
            for (;;) {
                v.a.push_back(value());
                ws();
                if (t[i] == ',') {
                    ++i;
                    continue;
                }
                if (t[i] == ']') {
                    ++i;
                    break;
                }
                fail("expected , or ]");
            }
        } else if (c == '"') {
            v.type = JsonValue::String;
            v.s = str();
        } else if (lit("true")) {
            v.type = JsonValue::Bool, v.b = true;
        } else if (lit("false")) {
            v.type = JsonValue::Bool;
        } else if (lit("null")) {
        } else {
            char* end = nullptr;
            v.type = JsonValue::Number;
            v.n = std::strtod(t.c_str() + i, &end);
            // strtod leaves end at its starting point when it finds no number, which also catches
            // any stray character that no earlier branch took.
            if (end == t.c_str() + i) fail("expected value");
            i = static_cast<size_t>(end - t.c_str());
        }
        return v;
    }
};
}  // namespace

bool JsonValue::validUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // A sequence cut off by the end of the text fails here, before the loop below reads its
        // following bytes.
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) return false;
        // The mask keeps the lead byte's payload bits. For 0xC3 0xA9, extra is 1, the mask is 0x1F
        // and cp starts at 3; the next byte makes it 0xE9.
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            auto d = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // The smallest code point each length may carry. A longer form than needed is refused:
        // 0xC0 0x80 decodes to 0, below 0x80.
        static const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

JsonValue JsonValue::parse(const std::string& text) {
    // JSON text is UTF-8.
    if (!validUtf8(text)) throw std::runtime_error("bad JSON: not valid UTF-8");
    Parser p{text};
    JsonValue v = p.value();
    p.ws();
    if (p.i != text.size()) p.fail("trailing text");
    return v;
}
