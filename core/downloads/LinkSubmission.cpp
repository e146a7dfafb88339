// SPDX-License-Identifier: MIT
#include "core/downloads/LinkSubmission.h"
#include <optional>
#include <string_view>

#include "base/NameValueLines.h"
#include "base/Translator.h"
#include "core/downloads/LinkClassification.h"
#include "core/rpc/RpcClient.h"
#include "platform/UserPrompt.h"

namespace vexel {

namespace {

// The link to send, or nothing when the text cannot be taken as one.
std::optional<std::string> linkToSend(const std::string& trimmed, LinkKind kind) {
    std::optional<std::string> link = trimmed;
    if (kind == LinkKind::Thunder) {
        link = decodeThunderLink(trimmed);
    }
    if (!link || link->size() + 1 > kLinkBufferSize) {
        return std::nullopt;
    }
    return link;
}

}  // namespace

std::optional<std::string> engineLink(const std::string& target) {
    const std::string trimmed = trimSpaces(target);
    const LinkKind kind = classifyLink(trimmed);
    return kind == LinkKind::Unrecognised ? std::nullopt : linkToSend(trimmed, kind);
}

Submission submitLink(RpcClient& rpc, UserPrompt& prompt, const std::string& target,
                      const DownloadOptions& options, bool chooseFiles) {
    const std::optional<std::string> link = engineLink(target);
    const LinkKind kind = classifyLink(trimSpaces(target));
    if (!link) {
        prompt.showMessage(translate("cannot_recognise_download"), translate("error"),
                           MessageButtons::OkCancel);
        return {};
    }
    nlohmann::json engine = engineOptions(options);
    if (chooseFiles && kind == LinkKind::TorrentFile) {
        engine["pause"] = "true";
    } else if (chooseFiles && kind == LinkKind::Magnet) {
        engine["pause-metadata"] = "true";
    }
    const AddResult result = kind == LinkKind::TorrentFile    ? rpc.addTorrent(*link, engine)
                             : kind == LinkKind::MetalinkFile ? rpc.addMetalink(*link, engine)
                                                              : rpc.addUri(*link, engine);
    switch (result.status) {
        case AddStatus::Added:
            return {Submission::Outcome::Added, {}, result.gid};
        case AddStatus::Unreachable:
            return {Submission::Outcome::Unreachable, {}, {}};
        case AddStatus::Unreadable:
            return {Submission::Outcome::Refused,
                    translate(kind == LinkKind::MetalinkFile ? "metalink_unreadable"
                                                             : "torrent_unreadable"),
                    {}};
        case AddStatus::Refused:
            break;
    }
    return {Submission::Outcome::Refused, result.reason, {}};
}

}  // namespace vexel
