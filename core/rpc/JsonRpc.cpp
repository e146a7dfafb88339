// SPDX-License-Identifier: MIT
#include "core/rpc/JsonRpc.h"
#include <array>

namespace vexel {

std::string JsonRpc::requestBody(std::string_view method, std::string_view params) {
    std::string body = R"({"jsonrpc": "2.0", "method": )";
    body += quote(method);
    body += R"(, "params": [)";
    body += params;
    body += R"(], "id": )";
    body += quote(kRequestId);
    body += '}';
    return body;
}

std::string JsonRpc::quote(std::string_view text) {
    static constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                  '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char c : text) {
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
    return out;
}

JsonRpc::Message JsonRpc::parse(std::string_view text) {
    Message message;
    message.body = nlohmann::json::parse(text, nullptr, false);
    const nlohmann::json& body = message.body;
    if (!body.is_object() || body.value("jsonrpc", nlohmann::json()) != "2.0") {
        message.kind = Kind::Invalid;
        return message;
    }
    const bool hasId = body.contains("id");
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
