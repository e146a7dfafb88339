// SPDX-License-Identifier: MIT
#include "forwarder/NativeMessagingHost.h"
#include <algorithm>
#include <array>
#include <cctype>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/AtomicFile.h"
#include "base/RegularFile.h"
#include "forwarder/NativeMessageStream.h"
#include "platform/BrowserExtension.h"

namespace vexel {

namespace {

using Json = nlohmann::json;

// Lower case, since urlError compares them with the lowered scheme.
constexpr std::array<std::string_view, 5> kSchemes{"http", "https", "ftp", "sftp", "magnet"};

// The lambda takes unsigned char because tolower is undefined for negative values, which bytes
// above 0x7f are where char is signed.
std::string lowered(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// Compared as unsigned, so the bytes of non-ASCII UTF-8 text (0x80 and up) do not count as control
// characters.
bool hasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// Only links the engine fetches from the network; a file:, javascript: or
// data: link, or a local path, would read or run something on this machine.
std::string urlError(std::string_view url) {
    if (url.empty()) {
        return "url is empty";
    }
    if (hasControlCharacter(url) || url.find(' ') != std::string_view::npos) {
        return "url holds a space or a control character";
    }
    const auto colon = url.find(':');
    if (colon == std::string_view::npos) {
        return "url has no scheme";
    }
    const std::string scheme = lowered(url.substr(0, colon));
    if (std::find(kSchemes.begin(), kSchemes.end(), scheme) == kSchemes.end()) {
        return "url scheme is not supported";
    }
    const std::string_view rest = url.substr(colon + 1);
    // A magnet link has no host, so it needs a '?' and at least one character after it: "magnet:?"
    // is refused, "magnet:?x" passes.
    if (scheme == "magnet") {
        return rest.size() > 1 && rest[0] == '?' ? std::string() : "magnet link has no parameters";
    }
    if (rest.size() < 3 || rest.substr(0, 2) != "//" || rest[2] == '/') {
        return "url has no host";
    }
    return {};
}

std::string fileNameError(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        hasControlCharacter(name)) {
        return "fileName is not a plain file name";
    }
    return {};
}

std::string headerError(std::string_view name, std::string_view value) {
    // A line break would start a header of the sender's choosing.
    if (hasControlCharacter(value)) {
        return std::string(name) + " holds a control character";
    }
    return {};
}

// On a bad entry the cookies read before it stay in the list; checkMessage then drops the whole
// request.
bool readCookies(const Json& list, std::vector<BrowserCookie>& cookies) {
    if (!list.is_array()) {
        return false;
    }
    for (const Json& entry : list) {
        std::optional<BrowserCookie> cookie = BrowserCookie::fromJson(entry);
        if (!cookie) {
            return false;
        }
        cookies.push_back(std::move(*cookie));
    }
    return true;
}

// The error text may come from the hand-over callback. With the replace handler, invalid UTF-8 in
// it becomes a replacement character, where dump would otherwise throw.
std::string errorAnswer(const std::string& error) {
    return nlohmann::ordered_json{{"ok", false}, {"error", error}}.dump(
        -1, ' ', false, Json::error_handler_t::replace);
}

// The zero byte after each part keeps the borders: "ab" followed by "c" hashes other text than "a"
// followed by "bc". For cookies only domain, name and value count, so requests that differ just in
// another cookie attribute are repeats of each other.
std::size_t requestKey(const LinkRequest& request) {
    std::string joined;
    for (const std::string* part :
         {&request.url, &request.referer, &request.cookie, &request.userAgent, &request.fileName}) {
        joined += *part;
        joined += '\0';
    }
    for (const BrowserCookie& cookie : request.cookies) {
        joined += cookie.domain + '\0' + cookie.name + '\0' + cookie.value + '\0';
    }
    return std::hash<std::string>{}(joined);
}

// The form saveRecent writes and loadRecent turns back into a time point; anything finer than a
// millisecond is cut off.
std::int64_t ticks(std::chrono::steady_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

}  // namespace

NativeMessagingHost::NativeMessagingHost(HandOver handOver, std::string recentFile, Clock clock)
    : m_handOver(std::move(handOver)),
      m_recentFile(std::move(recentFile)),
      m_clock(std::move(clock)) {}

bool NativeMessagingHost::callerAllowed(const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
        return argument == kChromiumExtensionOrigin || argument == kFirefoxExtensionId;
    });
}

NativeMessagingHost::Check NativeMessagingHost::checkMessage(std::string_view message) {
    // With exceptions switched off, malformed input comes back as a discarded value, tested next.
    const Json json = Json::parse(message.begin(), message.end(), nullptr, false);
    if (json.is_discarded()) {
        return {std::nullopt, "not JSON"};
    }
    if (!json.is_object()) {
        return {std::nullopt, "not a JSON object"};
    }
    const auto type = json.find("type");
    if (type == json.end() || !type->is_string() || type->get_ref<const std::string&>() != "add") {
        return {std::nullopt, "type must be \"add\""};
    }
    LinkRequest request;
    // Maps each string field to its place in the request, so the loop below both stores the known
    // keys and refuses the others.
    const std::array<std::pair<const char*, std::string*>, 5> fields{{
        {"url", &request.url},
        {"referer", &request.referer},
        {"cookie", &request.cookie},
        {"userAgent", &request.userAgent},
        {"fileName", &request.fileName},
    }};
    for (const auto& [key, value] : json.items()) {
        if (key == "type") {
            continue;
        }
        if (key == "cookies") {
            if (!readCookies(value, request.cookies)) {
                return {std::nullopt, "cookies must be a list of the browser's cookies"};
            }
            continue;
        }
        const auto field =
            std::find_if(fields.begin(), fields.end(),
                         [&key = key](const auto& each) { return key == each.first; });
        if (field == fields.end()) {
            return {std::nullopt, "unknown field " + key};
        }
        if (!value.is_string()) {
            return {std::nullopt, key + " must be a string"};
        }
        *field->second = value.get<std::string>();
    }
    // Told apart from a url sent as "", which urlError reports as empty.
    if (json.find("url") == json.end()) {
        return {std::nullopt, "url is missing"};
    }
    // The first error found is the one reported; each later check runs only while there is none.
    std::string error = urlError(request.url);
    if (error.empty()) {
        error = headerError("referer", request.referer);
    }
    if (error.empty()) {
        error = headerError("cookie", request.cookie);
    }
    if (error.empty()) {
        error = headerError("userAgent", request.userAgent);
    }
    // The name may be left out, but one that is sent must hold up: "fileName":"" is refused, since
    // fileNameError takes no empty name.
    if (error.empty() && json.contains("fileName")) {
        error = fileNameError(request.fileName);
    }
    if (!error.empty()) {
        return {std::nullopt, error};
    }
    // A bare Cookie header belongs to the link's own host alone.
    if (!request.cookie.empty()) {
        // Done after the checks, so forHost gets a link that has a scheme and a host. From here on
        // the request carries cookies in the list alone.
        request.cookies.push_back(BrowserCookie::forHost(request.cookie, request.url));
        request.cookie.clear();
    }
    return {std::move(request), {}};
}

std::string NativeMessagingHost::answer(std::string_view message) {
    Check check = checkMessage(message);
    if (!check.request) {
        return errorAnswer(check.error);
    }
    const LinkRequest& request = *check.request;
    const auto now = m_clock();
    const std::size_t key = requestKey(request);
    // Read again for each message, as another host process may have added entries since. It must
    // come before seenRecently, which looks only at the entries in memory.
    loadRecent();
    // A repeat gets the same answer as an accepted request, so the sender sees no failure, but
    // nothing is handed over.
    if (seenRecently(key, now)) {
        return R"({"ok":true})";
    }
    const HandOverResult result = m_handOver(request);
    if (!result.accepted) {
        return errorAnswer(result.error.empty() ? "not accepted" : result.error);
    }
    // Only an accepted request is remembered, so one that was refused can be tried again at once.
    remember(key, now);
    saveRecent();
    return R"({"ok":true})";
}

int NativeMessagingHost::run(int inFd, int outFd) {
    NativeMessageStream stream(inFd, outFd, kMaxMessageBytes);
    std::string message;
    for (;;) {
        switch (stream.read(message)) {
            case NativeMessageStream::ReadStatus::Message:
                if (!stream.write(answer(message))) {
                    return 1;
                }
                break;
            case NativeMessageStream::ReadStatus::End:
                return 0;
            case NativeMessageStream::ReadStatus::TooLong:
                // The sender still learns why, but the loop must end: the unread body would be
                // taken for the next frame's header.
                stream.write(errorAnswer("message too long"));
                return 1;
            case NativeMessageStream::ReadStatus::Broken:
                return 1;
        }
    }
}

bool NativeMessagingHost::seenRecently(std::size_t key, std::chrono::steady_clock::time_point now) {
    // Entries expire before the search: a request 4.9 seconds after the accepted one is a repeat,
    // one at exactly 5 seconds is not. Repeats do not renew the time, so the window runs from the
    // accepted request.
    std::erase_if(m_recent,
                  [now](const auto& entry) { return now - entry.second >= kRepeatWindow; });
    return std::any_of(m_recent.begin(), m_recent.end(),
                       [key](const auto& entry) { return entry.first == key; });
}

void NativeMessagingHost::remember(std::size_t key, std::chrono::steady_clock::time_point now) {
    m_recent.emplace_back(key, now);
}

// The steady clock counts from the machine's start, so its readings compare
// between processes.
void NativeMessagingHost::loadRecent() {
    if (m_recentFile.empty()) {
        return;
    }
    // A file that cannot be read counts as empty, and the loop stops at the first pair that does
    // not parse, keeping those before it.
    std::istringstream file(readRegularFile(m_recentFile).value_or(""));
    std::size_t key = 0;
    std::int64_t at = 0;
    while (file >> key >> at) {
        const std::chrono::steady_clock::time_point time{std::chrono::milliseconds(at)};
        // An entry loaded for an earlier message in this run is still in the file and must not be
        // added twice.
        const bool known = std::any_of(m_recent.begin(), m_recent.end(), [&](const auto& entry) {
            return entry.first == key && entry.second == time;
        });
        if (!known) {
            m_recent.emplace_back(key, time);
        }
    }
}

// Replaces the whole file, so it relies on answer having called loadRecent first: the entries of
// other processes were merged then, and seenRecently has dropped the expired ones.
void NativeMessagingHost::saveRecent() const {
    if (m_recentFile.empty()) {
        return;
    }
    std::ostringstream text;
    for (const auto& [key, time] : m_recent) {
        text << key << ' ' << ticks(time) << '\n';
    }
    // Losing it only lets a repeat through.
    (void)writeFileAtomically(m_recentFile, text.str());
}

}  // namespace vexel
