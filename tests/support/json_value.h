// A small JSON reader for tests that check dumps.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct JsonValue {
    enum Type { Null, Bool, Number, String, Array, Object } type = Null;
    bool b = false;
    double n = 0;
    std::string s;
    std::vector<JsonValue> a;
    std::map<std::string, JsonValue> o;

    bool has(const std::string& k) const { return type == Object && o.count(k); }
    const JsonValue& operator[](const std::string& k) const {
        auto it = o.find(k);
        if (type != Object || it == o.end()) throw std::runtime_error("no key " + k);
        return it->second;
    }
    const JsonValue& operator[](size_t i) const { return a.at(i); }
    double num() const { return n; }
    int integer() const { return static_cast<int>(n); }

    static JsonValue parse(const std::string& text);  // throws on bad JSON, including text not valid UTF-8
    static bool validUtf8(const std::string& text);
};
