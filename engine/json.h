// A small streaming JSON writer for dumps and statistics.
#pragma once

#include <string>
#include <vector>

namespace engine {

class Json {
public:
    Json& beginObject();
    Json& endObject();
    Json& beginArray();
    Json& endArray();
    Json& key(const std::string& k);
    Json& value(const std::string& s);
    Json& value(const char* s) { return value(std::string(s)); }
    Json& value(double d);
    Json& value(int i) { return value(static_cast<long long>(i)); }
    Json& value(long i) { return value(static_cast<long long>(i)); }
    Json& value(long long i);
    Json& value(bool b);
    Json& null();
    // Writes already formatted JSON as one value.
    Json& raw(const std::string& json);
    const std::string& str() const { return out_; }

    static std::string quote(const std::string& s);

private:
    void separate();
    std::string out_;
    std::vector<bool> first_;  // per open container: no element yet
    bool afterKey_ = false;
};

}  // namespace engine
