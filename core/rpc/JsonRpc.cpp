// SPDX-License-Identifier: MIT
#include "core/rpc/JsonRpc.h"
#include <array>

namespace vexel {

namespace {

// Works byte by byte and decodes nothing, so a multi-byte sequence goes out as it came in,
// whatever its encoding. Object keys take this path as well as values.
void writeString(std::string_view text, std::string& out) {
    static constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                  '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    out += '"';
    for (const char c : text) {
        // Where char is signed, a byte such as 0xc4 is negative and would pass for a control
        // character below; as unsigned it is 196 and is copied as it is.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 0xf];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// nlohmann's own writer replaces or drops bytes that are not UTF-8, so strings
// are written here; every other scalar is its.
void writeValue(const nlohmann::json& value, std::string& out) {
    if (value.is_string()) {
        writeString(value.get_ref<const std::string&>(), out);
    } else if (value.is_array()) {
        out += '[';
        for (auto element = value.begin(); element != value.end(); ++element) {
            if (element != value.begin()) {
                out += ',';
            }
            writeValue(*element, out);
        }
        out += ']';
    } else if (value.is_object()) {
        out += '{';
        // nlohmann::json iterates members sorted by key, so {"b":1,"a":[2]} is written as
        // {"a":[2],"b":1}.
        for (auto member = value.begin(); member != value.end(); ++member) {
            if (member != value.begin()) {
                out += ',';
            }
            writeString(member.key(), out);
            out += ':';
            writeValue(member.value(), out);
        }
        out += '}';
    } else {
        // Only numbers, booleans and null are expected here; text was handled above, so dump() has
        // no encoding to judge.
        out += value.dump();
    }
}

}  // namespace

// The id is the same in each request and cannot tell two answers apart; an answer belongs to its
// request because a connection carries one POST at a time.
nlohmann::json JsonRpc::request(std::string_view method, nlohmann::json params) {
    return {{"jsonrpc", "2.0"},
            {"method", std::string(method)},
            {"params", std::move(params)},
            {"id", std::string(kRequestId)}};
}

// For [[7], {"code":1}] index 0 gives a pointer to 7, while 1 and 2 give nullptr. The pointer
// leads into `result`, so it is good only while that value lives unchanged.
const nlohmann::json* JsonRpc::multicallValue(const nlohmann::json& result, std::size_t index) {
    if (!result.is_array() || result.size() <= index) {
        return nullptr;
    }
    const nlohmann::json& entry = result[index];
    return entry.is_array() && !entry.empty() ? &entry[0] : nullptr;
}

nlohmann::json JsonRpc::call(std::string_view method, nlohmann::json params) {
    return {{"methodName", method}, {"params", std::move(params)}};
}

std::string JsonRpc::requestBody(const nlohmann::json& request) {
    // Written by hand because a JSON object keeps no member order: the body
    // size limits are counted on this exact order and spacing.
    std::string body = "{";
    for (const char* member : {"jsonrpc", "method", "params", "id"}) {
        // The opening brace is the one character there before the first member.
        if (body.size() > 1) {
            body += ", ";
        }
        writeString(member, body);
        body += ": ";
        // A member the request lacks is written as null, so the four names are there in any case.
        writeValue(request.contains(member) ? request[member] : nlohmann::json(), body);
    }
    body += '}';
    return body;
}

std::string JsonRpc::write(const nlohmann::json& value) {
    std::string out;
    writeValue(value, out);
    return out;
}

JsonRpc::Message JsonRpc::parse(std::string_view text) {
    Message message;
    // The last argument turns exceptions off: broken text gives a discarded value, which is not an
    // object and so ends as Invalid.
    message.body = nlohmann::json::parse(text, nullptr, false);
    const nlohmann::json& body = message.body;
    if (!body.is_object() || body.value("jsonrpc", nlohmann::json()) != "2.0") {
        message.kind = Kind::Invalid;
        return message;
    }
    const bool hasId = body.contains("id");
    // Only the presence of a member counts: "result": null is still a Response, and an error
    // beside a result makes it an Error.
    if (body.contains("error")) {
        message.kind = hasId ? Kind::Error : Kind::Invalid;
    } else if (body.contains("result")) {
        message.kind = hasId ? Kind::Response : Kind::Invalid;
    } else if (body.contains("method") && body["method"].is_string()) {
        message.kind = hasId ? Kind::Request : Kind::Notification;
    }
    return message;
}

}  // namespace vexel
