/*
 * Loads the economy tables from JSON, checks them, and answers lookups on them. LoadEconomy reads
 * the file and ParseEconomy walks it section by section through a Reader, which keeps the first
 * problem and turns later reads into no-ops. The half-filled Economy is therefore returned only
 * when no problem was recorded. The lookups lean on what parsing enforced, such as unique ids,
 * gift days numbered from 1 and chapter lists that are not empty.
 */
#include "gameserver/Economy.h"

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace gameserver {

using nlohmann::json;

// Scans in file order and returns a pointer into the vector, or null for an unknown idx. The
// pointer lasts only as long as the vector is neither changed nor destroyed. The other Find
// methods work the same way.
const ShopEntry* Economy::FindShop(int idx) const {
    for (const auto& e : shop) {
        if (e.idx == idx) {
            return &e;
        }
    }
    return nullptr;
}

const GiftDay* Economy::FindGift(int idx) const {
    for (const auto& g : gifts) {
        if (g.idx == idx) {
            return &g;
        }
    }
    return nullptr;
}

const WheelSegment* Economy::FindSegment(int idx) const {
    for (const auto& s : wheel) {
        if (s.idx == idx) {
            return &s;
        }
    }
    return nullptr;
}

const AdLimit* Economy::FindAdLimit(int adType) const {
    for (const auto& a : adLimits) {
        if (a.adType == adType) {
            return &a;
        }
    }
    return nullptr;
}

// With seven gift days, day 3 leads to 4 and day 7 wraps to 1. Day 0 leads to 1, so an account
// that has had no gift starts at the beginning.
int Economy::NextGiftDay(int day) const {
    return FindGift(day + 1) != nullptr ? day + 1 : 1;
}

namespace {
// Picks the entry for the stage's chapter. With ten stages per chapter, stage 25 is chapter 2; a
// list of two entries has no index 2, so its last entry, index 1, is used. A negative stage counts
// as chapter 0, and an empty list gives 0.
int ForChapter(const std::vector<int>& list, int stage) {
    if (list.empty()) {
        return 0;
    }
    const std::size_t chapter = static_cast<std::size_t>(stage < 0 ? 0 : stage / StagesPerChapter);
    return list[chapter < list.size() ? chapter : list.size() - 1];
}
} // namespace

int Economy::StageGoldCap(int stage) const {
    return ForChapter(stageGoldCap, stage);
}

int Economy::MinClearSeconds(int stage) const {
    return ForChapter(minClearSeconds, stage);
}

int Economy::StageMaxScore(int stage) const {
    return ForChapter(stageMaxScore, stage);
}

namespace {

// Walks the document and records the first problem with the path where it was found.
class Reader {
public:
    // Holds a reference to the caller's string, whose emptiness is the success flag. The string
    // must be empty here, or each read would be skipped as if it had failed already.
    explicit Reader(std::string& error) : error_(error) {}

    bool Ok() const { return error_.empty(); }

    // Returns null once anything has failed, so callers can read field after field without
    // checking each one. The null also makes them skip a whole missing section.
    const json* Member(const json& obj, const char* key, const std::string& path) {
        if (!Ok()) {
            return nullptr;
        }
        if (!obj.is_object() || !obj.contains(key)) {
            Fail(path + "." + key, "is missing");
            return nullptr;
        }
        // The const operator[] must not be given an absent key, so the contains check above has to
        // come first.
        return &obj[key];
    }

    // Both bounds are inclusive. The 0 returned on failure may lie outside them, but it never
    // leaves ParseEconomy, because the recorded error discards the result.
    int Int(const json& obj, const char* key, const std::string& path, int lo,
            int hi = std::numeric_limits<int>::max()) {
        const json* v = Member(obj, key, path);
        if (v == nullptr) {
            return 0;
        }
        // Refuses 5.0 as well as "5": JSON numbers written with a fraction are stored as floats.
        if (!v->is_number_integer()) {
            Fail(path + "." + key, "must be an integer");
            return 0;
        }
        // Read as 64 bits so that 3000000000 is refused by the range check instead of being cut
        // down to an int first.
        const auto n = v->get<std::int64_t>();
        if (n < lo || n > hi) {
            Fail(path + "." + key, "must be from " + std::to_string(lo) + " to " + std::to_string(hi));
            return 0;
        }
        return static_cast<int>(n);
    }

    std::string Text(const json& obj, const char* key, const std::string& path) {
        const json* v = Member(obj, key, path);
        if (v == nullptr) {
            return {};
        }
        if (!v->is_string()) {
            Fail(path + "." + key, "must be a text");
            return {};
        }
        return v->get<std::string>();
    }

    bool Bool(const json& obj, const char* key, const std::string& path) {
        const json* v = Member(obj, key, path);
        if (v == nullptr) {
            return false;
        }
        if (!v->is_boolean()) {
            Fail(path + "." + key, "must be true or false");
            return false;
        }
        return v->get<bool>();
    }

    // A value of the wrong type becomes null, so a non-null result can be indexed as an array
    // straight away.
    const json* Array(const json& obj, const char* key, const std::string& path) {
        const json* v = Member(obj, key, path);
        if (v != nullptr && !v->is_array()) {
            Fail(path + "." + key, "must be an array");
            return nullptr;
        }
        return v;
    }

    // Only the first problem is kept; later ones are often just consequences of it.
    void Fail(const std::string& path, const std::string& what) {
        if (Ok()) {
            error_ = path + " " + what;
        }
    }

private:
    std::string& error_;
};

std::string At(const std::string& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

} // namespace

std::optional<Economy> ParseEconomy(const std::string& text, std::string& error) {
    // Reader takes a non-empty string as an earlier failure, so text left over from another call
    // must go.
    error.clear();
    // The last argument turns off exceptions: malformed text yields a discarded value, which the
    // next test catches together with valid JSON that is not an object.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "economy file is not a JSON object";
        return std::nullopt;
    }
    Reader r(error);
    Economy e;
    const int big = 100000000;

    if (const json* s = r.Member(doc, "service", "")) {
        e.clientVersion = r.Text(*s, "version", "service");
        e.serverCheck = r.Text(*s, "ischeck", "service");
        if (r.Ok() && e.serverCheck != "on" && e.serverCheck != "off") {
            r.Fail("service.ischeck", "must be \"on\" or \"off\"");
        }
    }
    if (const json* n = r.Member(doc, "new_account", "")) {
        e.startGold = r.Int(*n, "gold", "new_account", 0, big);
        e.startWheelSpins = r.Int(*n, "wheel_spins", "new_account", 0, 1000);
        e.freePlayForNewAccount = r.Bool(*n, "free_play", "new_account");
    }
    if (const json* t = r.Member(doc, "ticket", "")) {
        e.ticketMax = r.Int(*t, "ticket_max", "ticket", 1, 1000);
        e.ticketUpdateMinutes = r.Int(*t, "ticket_update", "ticket", 1, 100000);
        e.ticketFreeMinutes = r.Int(*t, "ticket_freetime", "ticket", 0, 100000);
    }
    if (const json* rv = r.Member(doc, "revive", "")) {
        e.reviveAd = r.Int(*rv, "revive_ad", "revive", 0, 100);
        if (const json* g = r.Array(*rv, "revive_gold", "revive")) {
            // Recording the failure also stops the loop below through r.Ok(), which keeps it from
            // indexing past the end of a shorter array.
            if (g->size() != 3) {
                r.Fail("revive.revive_gold", "must hold three prices");
            }
            for (std::size_t i = 0; r.Ok() && i < 3; ++i) {
                // The type test has to come first, since get on a text or an object would throw.
                if (!(*g)[i].is_number_integer() || (*g)[i].get<std::int64_t>() < 0 ||
                    (*g)[i].get<std::int64_t>() > big) {
                    r.Fail(At("revive.revive_gold", i), "must be a price from 0 to " + std::to_string(big));
                } else {
                    e.reviveGold[i] = (*g)[i].get<int>();
                }
            }
        }
    }
    if (const json* a = r.Member(doc, "ads", "")) {
        if (const json* limits = r.Array(*a, "limits", "ads")) {
            std::set<int> seen;
            for (std::size_t i = 0; r.Ok() && i < limits->size(); ++i) {
                const std::string p = At("ads.limits", i);
                // Braces evaluate left to right, so ad_type is read before maxcount and its
                // problem is the one reported. The values must stay in the field order of AdLimit.
                AdLimit l{r.Int((*limits)[i], "ad_type", p, 0), r.Int((*limits)[i], "maxcount", p, 0, 10000)};
                if (r.Ok() && !seen.insert(l.adType).second) {
                    r.Fail(p, "repeats ad_type " + std::to_string(l.adType));
                }
                // An entry that failed is still pushed, which does no harm: the loop ends and the
                // whole Economy is dropped.
                e.adLimits.push_back(l);
            }
        }
        e.adItemReward = r.Int(*a, "item_reward", "ads", 0, 1000);
        e.adBeadReward = r.Int(*a, "bead_reward", "ads", 0, 1000);
        e.shareBeadReward = r.Int(*a, "share_bead_reward", "ads", 0, 1000);
        e.adWheelSpins = r.Int(*a, "wheel_spins", "ads", 0, 1000);
    }
    if (const json* g = r.Member(doc, "game", "")) {
        e.gameTokenMinutes = r.Int(*g, "token_minutes", "game", 1, 100000);
        // One entry per chapter; later chapters use the last.
        const auto chapters = [&](const char* key, int hi, const char* unit, std::vector<int>& out) {
            // Also the prefix of element errors, for instance "game.stage_gold_cap[2]".
            const std::string path = std::string("game.") + key;
            if (const json* list = r.Array(*g, key, "game")) {
                // ForChapter answers 0 for an empty list, which would silently become a cap of
                // zero, so an empty list is refused here.
                if (list->empty()) {
                    r.Fail(path, "must hold at least one chapter");
                }
                for (std::size_t i = 0; r.Ok() && i < list->size(); ++i) {
                    const json& c = (*list)[i];
                    if (!c.is_number_integer() || c.get<std::int64_t>() < 0 || c.get<std::int64_t>() > hi) {
                        r.Fail(At(path, i),
                               std::string("must be ") + unit + " from 0 to " + std::to_string(hi));
                    } else {
                        out.push_back(c.get<int>());
                    }
                }
            }
        };
        chapters("stage_gold_cap", big, "gold", e.stageGoldCap);
        chapters("min_clear_seconds", 3600, "seconds", e.minClearSeconds);
        chapters("stage_max_score", big, "a score", e.stageMaxScore);
        e.dailyGoldCap = r.Int(*g, "daily_gold_cap", "game", 0, big);
    }
    if (const json* w = r.Member(doc, "luckywheel", "")) {
        e.dailyFreeSpins = r.Int(*w, "daily_free_spins", "luckywheel", 0, 100);
        if (const json* segs = r.Array(*w, "segments", "luckywheel")) {
            std::set<int> ids, positions;
            for (std::size_t i = 0; r.Ok() && i < segs->size(); ++i) {
                const std::string p = At("luckywheel.segments", i);
                const json& s = (*segs)[i];
                WheelSegment seg;
                seg.idx = r.Int(s, "idx", p, 0);
                seg.group = r.Int(s, "group", p, 0);
                // Positions run from 0 to 7 and may not repeat. Together with the count of eight
                // checked below, this means each position is filled exactly once.
                seg.position = r.Int(s, "position", p, 0, 7);
                // The 0 to 3 range matches the WheelPrize values, so a new kind of prize needs a
                // higher bound here as well as a new enumerator.
                seg.type = static_cast<WheelPrize>(r.Int(s, "type", p, 0, 3));
                seg.count = r.Int(s, "count", p, 1, big);
                seg.weight = r.Int(s, "weight", p, 0, 1000000);
                if (r.Ok() && !ids.insert(seg.idx).second) {
                    r.Fail(p, "repeats idx " + std::to_string(seg.idx));
                }
                if (r.Ok() && !positions.insert(seg.position).second) {
                    r.Fail(p, "repeats position " + std::to_string(seg.position));
                }
                e.wheel.push_back(seg);
            }
            if (r.Ok() && e.wheel.size() != 8) {
                r.Fail("luckywheel.segments", "must hold eight segments");
            }
            // Single weights may be 0, but not all of them, or there would be nothing to pick.
            // Eight weights of at most 1000000 sum to 8000000, well within an int.
            int total = 0;
            for (const auto& s : e.wheel) {
                total += s.weight;
            }
            if (r.Ok() && total <= 0) {
                r.Fail("luckywheel.segments", "must have a weight above 0 in total");
            }
        }
    }
    if (const json* days = r.Array(doc, "daygift", "")) {
        for (std::size_t i = 0; r.Ok() && i < days->size(); ++i) {
            const std::string p = At("daygift", i);
            const json& d = (*days)[i];
            GiftDay g{r.Int(d, "idx", p, 1), r.Int(d, "gold", p, 0, big), r.Int(d, "fire", p, 0, 1000),
                      r.Int(d, "god", p, 0, 1000)};
            // Days must be listed in order without gaps: the entry at index 0 is day 1.
            // NextGiftDay takes a missing next day for the end of the calendar, so a gap would
            // restart it early.
            if (r.Ok() && g.idx != static_cast<int>(i) + 1) {
                r.Fail(p, "must be day " + std::to_string(i + 1));
            }
            e.gifts.push_back(g);
        }
        if (r.Ok() && e.gifts.size() < 7) {
            r.Fail("daygift", "must hold at least seven days");
        }
    }
    if (const json* lots = r.Array(doc, "simcity", "")) {
        for (std::size_t i = 0; r.Ok() && i < lots->size(); ++i) {
            const std::string p = At("simcity", i);
            const json& l = (*lots)[i];
            // The order follows the fields of CastleLot, all of them ints, so swapping two would
            // still compile. reward_time is in minutes.
            CastleLot lot{r.Int(l, "level", p, 0, StageCount), r.Int(l, "open_type", p, 1),
                          r.Int(l, "open_gold", p, 0, big), r.Int(l, "reward_gold", p, 0, big),
                          r.Int(l, "reward_time", p, 1, 100000)};
            // Compares against the lots accepted so far, so the later of two equal ones is
            // reported.
            for (const auto& other : e.castle) {
                if (r.Ok() && other.openType == lot.openType) {
                    r.Fail(p, "repeats open_type " + std::to_string(lot.openType));
                }
            }
            e.castle.push_back(lot);
        }
        if (r.Ok() && e.castle.size() != CastleLotCount) {
            r.Fail("simcity", "must hold " + std::to_string(CastleLotCount) + " lots");
        }
    }
    if (const json* items = r.Array(doc, "shopitem", "")) {
        std::set<int> ids;
        for (std::size_t i = 0; r.Ok() && i < items->size(); ++i) {
            const std::string p = At("shopitem", i);
            const json& s = (*items)[i];
            ShopEntry entry;
            entry.idx = r.Int(s, "idx", p, 1, 999);
            entry.item = r.Text(s, "item", p);
            entry.itemQty = r.Int(s, "item_qty", p, 1, 1000);
            entry.addtail = r.Int(s, "addtail", p, 0, 100);
            entry.payType = r.Text(s, "pay_type", p);
            entry.payAmt = r.Int(s, "pay_amt", p, 0, big);
            if (r.Ok() && !ids.insert(entry.idx).second) {
                r.Fail(p, "repeats idx " + std::to_string(entry.idx));
            }
            e.shop.push_back(entry);
        }
        // The null test guards the dereference after it. A basic skin with a tail length of 0 is
        // refused just like a missing one.
        if (r.Ok() && (e.FindShop(item::BasicSkin) == nullptr || e.FindShop(item::BasicSkin)->addtail <= 0)) {
            r.Fail("shopitem", "must list the basic skin 100 with a tail length");
        }
    }
    // The one place where success is decided; the sections above only record problems.
    if (!r.Ok()) {
        return std::nullopt;
    }
    return e;
}

// An empty file opens normally and is then refused by ParseEconomy as not being a JSON object.
std::optional<Economy> LoadEconomy(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read economy file " + file.string();
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto e = ParseEconomy(text.str(), error);
    if (!e) {
        // Puts the file name in front, as in "economy.json: game.daily_gold_cap is missing".
        error = file.string() + ": " + error;
    }
    return e;
}

} // namespace gameserver
