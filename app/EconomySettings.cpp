/*
 * Rewrites a JSON document of economy rules with a few of its values replaced. The base is parsed
 * into memory, the KEY=VALUE settings are applied to that copy in the order given, and the output
 * file is opened after the last one has fitted, so a refused setting leaves it untouched. A
 * setting can replace an existing single value, but it cannot add a rule or turn a number into
 * text. The first failure ends the work and puts its reason in error.
 */
#include "app/EconomySettings.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace tv {

namespace {

using nlohmann::json;

const char* TypeName(const json& v) {
    if (v.is_boolean()) {
        return "true or false";
    }
    if (v.is_number()) {
        return "a number";
    }
    if (v.is_string()) {
        return "text";
    }
    return "a list or a group of rules";
}

// The value the text stands for, in the type of the rule it replaces; discarded when it has none.
json ValueFor(const json& old, const std::string& text) {
    // Parsing without exceptions: bare text such as abc is not JSON and comes back discarded,
    // which a text rule then takes as it stands.
    json parsed = json::parse(text, nullptr, false);
    if (old.is_string()) {
        return parsed.is_string() ? parsed : json(text);
    }
    if (parsed.is_discarded() || parsed.type() != old.type()) {
        // Integers and fractions are both numbers, but a whole rule stays whole.
        if (old.is_number_integer() && parsed.is_number_integer()) {
            // The library reads 5 as unsigned and -5 as signed, so two whole numbers can differ in
            // type; this lets -5 replace 5.
            return parsed;
        }
        return json(json::value_t::discarded);
    }
    return parsed;
}

bool Apply(json& doc, const std::string& setting, std::string& error) {
    const size_t eq = setting.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = "\"" + setting + "\" is not KEY=VALUE";
        return false;
    }
    const std::string key = setting.substr(0, eq);
    json* at = &doc;
    // For revive.revive_gold.0 (20 characters) the parts start at 0, 7 and 19; the last one sets
    // start to 21, which ends the loop.
    for (size_t start = 0; start <= key.size();) {
        size_t dot = key.find('.', start);
        if (dot == std::string::npos) {
            dot = key.size();
        }
        const std::string part = key.substr(start, dot - start);
        size_t index = 0;
        const auto [end, err] = std::from_chars(part.data(), part.data() + part.size(), index);
        if (at->is_object() && at->contains(part)) {
            at = &(*at)[part];
        } else if (at->is_array() && err == std::errc{} && end == part.data() + part.size() &&
                   index < at->size()) {
            at = &(*at)[index];
        } else {
            error = "the economy has no rule " + key;
            return false;
        }
        start = dot + 1;
    }
    if (at->is_object() || at->is_array()) {
        error = key + " is a group of rules; set one of its values";
        return false;
    }
    json value = ValueFor(*at, setting.substr(eq + 1));
    if (value.is_discarded()) {
        error = key + " takes " + TypeName(*at) + ", not " + setting.substr(eq + 1);
        return false;
    }
    *at = std::move(value);
    return true;
}

} // namespace

bool WriteEconomyWithSettings(const std::filesystem::path& base, const std::vector<std::string>& settings,
                              const std::filesystem::path& out, std::string& error) {
    std::ifstream in(base, std::ios::binary);
    json doc = json::parse(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                           nullptr, false);
    // Reading through buffer iterators does not change the stream's state, so a failed stream here
    // means that the file did not open.
    if (!in || doc.is_discarded() || !doc.is_object()) {
        error = "cannot read the economy rules in " + base.string();
        return false;
    }
    for (const std::string& setting : settings) {
        if (!Apply(doc, setting, error)) {
            return false;
        }
    }
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << doc.dump(2) << "\n";
    file.close();
    // Tested after close, because buffered output may fail as late as its final flush.
    if (!file) {
        error = "cannot write " + out.string();
        return false;
    }
    return true;
}

} // namespace tv
