// APIManager: URL building, signing, sending, the reply envelope, the update check and SetValue.
#include "server/APIManager.h"

#include "platform/core/Log.h"
#include "platform/net/Md5.h"
#include "platform/net/WebRequest.h"
#include "server/GameData.h"

#include <algorithm>
#include <chrono>

namespace tv {

namespace {

constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

const char* ParamName(APIManager::API_LIST param) {
    using P = APIManager::API_LIST;
    switch (param) {
    case P::ID:
        return "id";
    case P::PW:
        return "pw";
    case P::DATE:
        return "date";
    case P::WORK:
        return "work";
    case P::VAL:
        return "val";
    case P::VAL2:
        return "val2";
    case P::KEY:
        return "key";
    case P::TYPE:
        return "type";
    case P::STAGE:
        return "stage";
    case P::LEVELCOMPLETE:
        return "levelcomplete";
    case P::ADDGOLD:
        return "addgold";
    case P::SCORE:
        return "score";
    case P::COUNT:
        return "count";
    }
    return "";
}

// Percent-encodes every byte but ASCII letters, digits and "-._~".
std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Plain char may be signed, and a negative value would index outside kHex. Byte 0xEA
        // becomes %EA: its high half is 14, its low half 10.
        auto c = static_cast<unsigned char>(ch);
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The maximal runs of digits of a version text, leading zeros dropped ("1.02.10" gives 1, 2, 10).
std::vector<std::string> VersionParts(std::string_view version) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < version.size()) {
        if (version[i] < '0' || version[i] > '9') {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < version.size() && version[i] >= '0' && version[i] <= '9') {
            ++i;
        }
        std::string_view run = version.substr(start, i - start);
        // A run of zeros shrinks to an empty string, which is still stored to hold its place:
        // 1.0.2 gives "1", "", "2".
        while (!run.empty() && run.front() == '0') {
            run.remove_prefix(1);
        }
        parts.emplace_back(run);
    }
    return parts;
}

// Compares two parts written without leading zeros; an empty part is zero.
int ComparePart(const std::string& a, const std::string& b) {
    // Without leading zeros the longer number is the larger, so 10 beats 9 by length alone, and
    // equal lengths compare as text. Nothing is converted to int, so a long part cannot overflow.
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

// The query values of a request URL worth a trace line: the account id, the request date and the
// request key stay out.
std::vector<std::pair<std::string, std::string>> TracedParams(std::string_view url) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t query = url.find('?');
    if (query == std::string_view::npos) {
        return out;
    }
    std::string_view rest = url.substr(query + 1);
    while (!rest.empty()) {
        size_t amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
        size_t eq = pair.find('=');
        std::string_view name = pair.substr(0, eq);
        if (name.empty() || name == "id" || name == "pw" || name == "date" || name == "key") {
            continue;
        }
        // A pair without an equals sign is kept with an empty value. Values are copied as they
        // stand in the URL, still percent-encoded.
        out.emplace_back(name, eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
    }
    return out;
}

} // namespace

std::string GetMD5Key(std::string_view text) {
    return Md5HexUpper(text);
}

// Replaces each character by the alphabet entry at its first position in signKey. With signKey
// F0A, the text A0F is found at 2, 1 and 0 and gives 210. Characters that are not found are
// dropped, so the result can be shorter than the input.
std::string GetEncodingKey(std::string_view md5, std::string_view signKey) {
    std::string out;
    out.reserve(md5.size());
    for (char c : md5) {
        size_t pos = signKey.find(c);
        // A position past the alphabet has no character; it adds nothing, as a missing digit does.
        if (pos != std::string_view::npos && pos < kAlphabet.size()) {
            out += kAlphabet[pos];
        }
    }
    return out;
}

std::string GetAgentKey(std::string_view text) {
    return GetEncodingKey(GetMD5Key(text), GameData::API_AUTHKEY);
}

APIManager::APIManager() {
    // StartupFailed schedules RetryStartup by this string, so the two spellings must agree.
    RegisterInvokable("RetryStartup", &APIManager::RetryStartup);
    RegisterInvokable("UpdateGame", &APIManager::UpdateGame);
}

// Instance is left alone, since Awake sets it. Members missing from this list, such as
// startupFailures_, are not taken from the other object.
APIManager::APIManager(const APIManager& other)
    : Behaviour(other), DebugText(other.DebugText), onRequest(other.onRequest), targets_(other.targets_) {}

APIManager::~APIManager() {
    // Cleared only by its current owner, because a later manager's Awake may have replaced it.
    // Once OnDestroy has cleared it, this check fails and nothing more happens.
    if (Instance == this) {
        Instance = nullptr;
    }
}

void APIManager::Awake() {
    Instance = this;
}

void APIManager::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

void APIManager::Update() {
    HttpClient::Instance().Poll();
}

// Builds the date and key for one request: second 1700000000 and user id 42 give the key
// 170000000042. It also stores the encoded form in GameData::API_ENCODEKEY, which Send puts in a
// header, so a URL has to be sent before the next is built, or the header belongs to the later
// one.
APIManager::StrCommonAPI APIManager::CommonAPI() {
    int64_t now = UnixTimeSource ? UnixTimeSource()
                                 : std::chrono::duration_cast<std::chrono::seconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count();
    StrCommonAPI common;
    common.strDate = std::to_string(now);
    common.key = common.strDate + GameData::Instance().USER_ID;
    GameData::API_ENCODEKEY = GetAgentKey(common.key);
    return common;
}

std::string APIManager::GetPacketType(Packet_Type type) {
    switch (type) {
    case Packet_Type::MyInfo:
        return "myinfo";
    case Packet_Type::GameConfig:
        return "game_config";
    case Packet_Type::AD:
        return "user_ad";
    case Packet_Type::ChangeState:
        return "change_state";
    case Packet_Type::SimCity:
        return "simcity";
    case Packet_Type::GameLog:
        return "gamelog";
    case Packet_Type::Ticket:
        return "ticket";
    case Packet_Type::ShopItem:
        return "shop_item";
    case Packet_Type::LuckyWheel:
        return "luckywheel";
    }
    return "";
}

// The text sent differs from the enumerator in places, such as daygift for DailyGift and roulette
// for Loulette, so it cannot be derived from the name. None gives no text, and MakeStrAPI then
// leaves the work parameter out.
std::string APIManager::GetWorkType(Work_Type type) {
    switch (type) {
    case Work_Type::None:
        return "";
    case Work_Type::View:
        return "view";
    case Work_Type::Myinfo:
        return "myinfo";
    case Work_Type::BuyItemEx:
        return "buyitemEx";
    case Work_Type::BuyItemPackage:
        return "buyitempackage";
    case Work_Type::Revive:
        return "revive";
    case Work_Type::UseItem:
        return "useitem";
    case Work_Type::UpdateTicket:
        return "updateticket";
    case Work_Type::CharType:
        return "char_type";
    case Work_Type::Nick:
        return "nick";
    case Work_Type::List:
        return "list";
    case Work_Type::HeadType:
        return "head_type";
    case Work_Type::DailyGift:
        return "daygift";
    case Work_Type::Touch:
        return "touch";
    case Work_Type::Upgrade:
        return "upgrade";
    case Work_Type::Loulette:
        return "roulette";
    }
    return "";
}

// Lists the parameters first, then writes each as name=value in that order. The kinds with their
// own case below take their value from the game state or this call and ignore the text passed with
// them; the others use the passed text.
std::string APIManager::MakeStrAPI(Packet_Type packet, Work_Type work, const ApiParams* added) {
    StrCommonAPI common = CommonAPI();
    const GameData& data = GameData::Instance();

    ApiParams params;
    params.emplace_back(API_LIST::ID, "");
    params.emplace_back(API_LIST::DATE, "");
    if (work != Work_Type::None) {
        params.emplace_back(API_LIST::WORK, "");
    }
    if (added) {
        params.insert(params.end(), added->begin(), added->end());
    }

    std::string url = GameData::API_CALLS_HOME + GetPacketType(packet) + "?";
    for (const auto& [param, passed] : params) {
        std::string value;
        switch (param) {
        case API_LIST::ID:
        case API_LIST::PW:
            value = data.USER_ID;
            break;
        case API_LIST::DATE:
            value = common.strDate;
            break;
        case API_LIST::WORK:
            value = GetWorkType(work);
            break;
        case API_LIST::KEY:
            value = common.key;
            break;
        case API_LIST::STAGE:
            value = std::to_string(data.USER_CURRENT_LEVEL);
            break;
        case API_LIST::ADDGOLD:
            value = std::to_string(data.GAME_RESULT_GOLD);
            break;
        case API_LIST::SCORE:
            value = std::to_string(data.USER_SCORE);
            break;
        default:
            value = passed;
            break;
        }
        url += ParamName(param);
        url += '=';
        url += PercentEncode(value);
        // KEY closes the URL, so it has to be the last parameter: nothing separates it from one
        // that follows. Without it the text ends in an ampersand, as in
        // myinfo?id=42&date=1700000000&work=view&.
        if (param != API_LIST::KEY) {
            url += '&';
        }
    }
    return url;
}

namespace {
// The first two steps every SetValue reader shares: the reply must exist and hold the key. Logs
// which of the two failed; the target is then left as it was.
const Json* SetValueLookup(std::string_view key, const Json* obj) {
    if (!obj) {
        Log::Error("[WebRequest] jObject is Null!!!");
        return nullptr;
    }
    const Json* value = FindKey(*obj, key);
    if (!value) {
        Log::Error("[WebRequest] jObject no key!!! : " + std::string(key));
    }
    return value;
}
} // namespace

// True does not mean the target changed: a missing reply or key also returns true and leaves it
// alone. False means the key is there but holds null or something JsonToInt cannot read.
bool APIManager::SetValue(int& target, std::string_view key, const Json* obj) {
    const Json* value = SetValueLookup(key, obj);
    if (!value) {
        return true;
    }
    if (value->is_null()) {
        Log::Error("SetValue.int is Null");
        return false;
    }
    std::optional<int> parsed = JsonToInt(*value);
    if (!parsed) {
        Log::Error("[WebRequest] not an integer : " + std::string(key));
        return false;
    }
    target = ClampServerInt(*parsed);
    return true;
}

// Returns true on every path; a value for which JsonToText gives no text is logged and leaves the
// target as it was.
bool APIManager::SetValue(std::string& target, std::string_view key, const Json* obj) {
    const Json* value = SetValueLookup(key, obj);
    if (!value) {
        return true;
    }
    std::optional<std::string> text = JsonToText(*value);
    if (!text) {
        Log::Error("SetValue.string is Null");
        return true;
    }
    target = std::move(*text);
    return true;
}

// Null keeps the old target, but a value that cannot be read as a date overwrites it with
// MinValue. Both return true, so the result does not tell them apart.
bool APIManager::SetValue(DateTime& target, std::string_view key, const Json* obj) {
    const Json* value = SetValueLookup(key, obj);
    if (!value) {
        return true;
    }
    if (value->is_null()) {
        Log::Error("SetValue.DateTime is Null");
        return true;
    }
    std::optional<DateTime> parsed = JsonToDateTime(*value);
    if (!parsed) {
        target = DateTime::MinValue();
        Log::Error("[WebRequest] DateTime no key!!! : " + std::string(key));
        return true;
    }
    target = *parsed;
    return true;
}

// Reads a single integer and appends it; elements already in the target stay, so repeated calls
// gather a list.
bool APIManager::SetValue(std::vector<int>& target, std::string_view key, const Json* obj) {
    const Json* value = SetValueLookup(key, obj);
    if (!value) {
        return true;
    }
    if (value->is_null()) {
        Log::Error("SetValue.List<T> is Null");
        return false;
    }
    std::optional<int> parsed = JsonToInt(*value);
    if (!parsed) {
        Log::Error("[WebRequest] not an integer : " + std::string(key));
        return false;
    }
    target.push_back(ClampServerInt(*parsed));
    return true;
}

// Version 1.02.10 gives 10210. The joined number does not order versions, as 1.10 gives 110 and
// 2.0 gives 20; IsClientOlder compares part by part instead.
std::optional<int> APIManager::JoinedVersion(std::string_view version) {
    std::string digits;
    for (char c : version) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    return ParseDecimalInt(digits);
}

std::optional<bool> APIManager::IsClientOlder(std::string_view client, std::string_view server) {
    std::vector<std::string> a = VersionParts(client);
    std::vector<std::string> b = VersionParts(server);
    if (a.empty() || b.empty()) {
        return std::nullopt;
    }
    size_t n = std::max(a.size(), b.size());
    // Padding adds empty parts, which count as zero, so 1.2 equals 1.2.0. For client 1.9 and
    // server 1.10 the first parts tie and 9 is shorter than 10, so the client is older.
    a.resize(n);
    b.resize(n);
    for (size_t i = 0; i < n; ++i) {
        int order = ComparePart(a[i], b[i]);
        if (order != 0) {
            return order < 0;
        }
    }
    return false;
}

void APIManager::UpdateGame() {
    Log::Info("UpdateGame: " + STORE_PAGE_URL);
    // The store page is opened first, while the game is still running to ask for it.
    Targets().OpenStorePage();
    Targets().Quit();
}

// Starts one request and leaves the reply to AwaitReply. onRequest hears of it twice, here before
// the sending and there with done set. tokean goes out only with the standard headers and only
// when it is not empty.
void APIManager::Send(const std::string& url, Headers headers, const std::string& tokean, std::string path,
                      Handler handler) {
    std::shared_ptr<WebRequest> request = WebRequest::Get(url);
    request->SetTimeout(GameData::API_TIMEOUT);
    if (headers == Headers::Standard) {
        request->SetRequestHeader("Cache-Control", "max-age=0, no-cache, no-store");
        request->SetRequestHeader("Pragma", "no-cache");
        request->SetRequestHeader("vyragentkey", GameData::API_ENCODEKEY);
        request->SetRequestHeader("vyrauthkey", GameData::API_AUTHKEY);
        if (!tokean.empty()) {
            request->SetRequestHeader("tokean", tokean);
        }
    }
    RequestNote note;
    note.path = std::move(path);
    note.params = TracedParams(url);
    if (onRequest) {
        onRequest(note);
    }
    request->Send();
    StartCoroutine(AwaitReply(std::move(request), std::move(note), std::move(handler)));
}

// The parameters are taken by value so that they live in the coroutine's frame: Send may have
// returned by the time the wait ends, and references to its locals would dangle.
Coroutine APIManager::AwaitReply(std::shared_ptr<WebRequest> request, RequestNote note, Handler handler) {
    co_await *request;
    Reply reply;
    reply.networkError = request->isNetworkError();
    reply.httpError = request->isHttpError();
    reply.error = request->error();
    // A status error can come without text, so a 404 is then reported as HTTP 404.
    if (reply.httpError && reply.error.empty()) {
        reply.error = "HTTP " + std::to_string(request->responseCode());
    }
    reply.text = request->text();
    note.done = true;
    note.networkError = reply.networkError;
    note.httpError = reply.httpError;
    note.status = request->responseCode();
    note.error = reply.error;
    if (reply.networkError || reply.httpError) {
        Log::Info("[server] " + note.path + " failed: " + reply.error);
    } else {
        // This parse serves only the note and the log. A reply that is not an object, or has no
        // result, leaves note.result empty and still reaches the handler with both error flags
        // false.
        std::optional<Json> body = ParseJsonObject(reply.text);
        const Json* found = body ? FindKey(*body, "result") : nullptr;
        std::optional<std::string> text = found ? JsonToText(*found) : std::nullopt;
        note.result = text.value_or("");
        Log::Info("[server] " + note.path + " result = " + (text ? *text : std::string("(none)")));
    }
    // The finished note goes out before the handler runs, so an observer hears that this request
    // ended before it hears of one the handler sends.
    if (onRequest) {
        onRequest(note);
    }
    handler(*this, reply);
}

// Returns true only with body filled from a JSON object; otherwise body stays as it was. style
// picks the log wording, and whether a failed request is logged as an error or as information.
bool APIManager::ReadBody(const Reply& reply, LogStyle style, Json& body) {
    if (reply.networkError || reply.httpError) {
        if (style == LogStyle::ErrorLine) {
            Log::Error("www.isNetworkError || www.isHttpError");
        } else {
            Log::Info(reply.error);
        }
        return false;
    }
    Log::Info(
        std::string(style == LogStyle::ErrorLine ? "WaitForRequest_GET = " : "www.downloadHandler.text = ") +
        RedactedBody(reply.text));
    std::optional<Json> parsed = ParseJsonObject(reply.text);
    if (!parsed) {
        Log::Error("[WebRequest] the reply is not a JSON object");
        return false;
    }
    body = std::move(*parsed);
    return true;
}

// False means only that the key is missing. A value that JsonToText cannot turn into text gives an
// empty string and true.
bool APIManager::ReadResult(const Json& body, std::string& result) {
    const Json* value = FindKey(body, "result");
    if (!value) {
        Log::Error("[WebRequest] jObject no key!!! : result");
        return false;
    }
    result = JsonToText(*value).value_or("");
    Log::Info("result = " + result);
    return true;
}

// Unlike SetValue for an int, a value that is no integer is read as 0 and returns true; a missing
// key returns false and leaves out unchanged.
bool APIManager::ParseKey(const Json& body, std::string_view key, int& out) {
    const Json* value = FindKey(body, key);
    if (!value) {
        Log::Error("[WebRequest] jObject no key!!! : " + std::string(key));
        return false;
    }
    out = ClampServerInt(JsonToInt(*value).value_or(0));
    return true;
}

std::string APIManager::Say(std::string_view korean, std::string_view english) {
    return std::string(Targets().IsKorean() ? korean : english);
}

void APIManager::TellServerUnreachable() {
    Targets().Loading_Stop();
    Targets().Message(Say("서버에 연결할 수 없습니다. 잠시 후 다시 시도해 주세요.",
                          "Cannot reach the game server. Please try again."),
                      2.0f);
}

void APIManager::StartupFailed() {
    TellServerUnreachable();
    float delay = kStartupRetryFirst;
    // With a first delay of 2 and a cap of 30, say, the waits run 2, 4, 8, 16, then 32 cut to 30.
    // The loop stops at the cap, so a high failure count adds no steps and cannot overflow the
    // delay.
    for (int i = 0; i < startupFailures_ && delay < kStartupRetryCap; ++i) {
        delay *= 2.0f;
    }
    delay = std::min(delay, kStartupRetryCap);
    // Counted after the delay is worked out, so with no earlier failure the wait is the plain
    // first delay.
    ++startupFailures_;
    Log::Info("the start-up chain is sent again in " + std::to_string(static_cast<int>(delay)) + " s");
    // Drops a retry that is still pending, so that repeated failures leave one scheduled and not
    // several.
    CancelInvoke("RetryStartup");
    Invoke("RetryStartup", delay);
}

} // namespace tv
