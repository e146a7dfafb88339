// SPDX-License-Identifier: MIT
#include "gui/LinkRouter.h"

#include "core/downloads/DownloadIntake.h"
#include "core/downloads/LinkBatch.h"
#include "core/engine/EngineRegistry.h"
#include "gui/AddDownloadDialog.h"

namespace vexel {

// The registry and the prompt are held by reference like the path, so they too must outlive the
// router.
LinkRouter::LinkRouter(const std::string& iniPath, EngineRegistry& registry, UserPrompt& prompt)
    : m_iniPath(iniPath), m_registry(registry), m_prompt(prompt) {}

void LinkRouter::ask(const QStringList& lines, Target target, QWidget* parent) {
    AddDownloadDialog dialog(m_iniPath, parent);
    // Links for the Local target go to this computer's engine even while a remote one is current,
    // so the dialog names a remote engine only for Current.
    if (target == Target::Current && m_registry.remoteIsCurrent()) {
        dialog.setRemoteEngine(QString::fromStdString(m_registry.currentRemoteName()));
    }
    dialog.setCategories(m_categories);
    dialog.addLines(lines);
    dialog.exec();
    // confirmed() decides, not the result of exec(): when it is empty, nothing is added.
    if (const auto& confirmed = dialog.confirmed()) {
        // A category the links would only guess at is decided again as they
        // are added, and once more when the engine knows the name.
        addLines(confirmed->batch, confirmed->options, sink(target),
                 confirmed->categorySettled ? confirmed->category : std::string());
    }
}

void LinkRouter::addDropped(const QStringList& lines, Target target) {
    addLines(LinkBatch::parse(lines.join(QLatin1Char('\n')).toStdString()), {}, sink(target));
}

void LinkRouter::takeHandOver(const HandOverReceiver::Record& record) {
    // Any kind other than Link is handled as a path. Both ways get the current engine's sink and
    // whether it is online at the moment of the hand-over.
    if (record.kind == HandOverKind::Link) {
        takeHandedOverLink(record.text, record.options, sink(Target::Current), m_prompt,
                           currentOnline());
        return;
    }
    takeHandedOverPath(record.text, sink(Target::Current), m_prompt, currentOnline());
}

// The sink captures this router, so it must not be called after the router is gone. It holds no
// engine itself: each request is passed to the registry as it comes.
RequestSink LinkRouter::sink(Target target) {
    if (target == Target::Local) {
        return [this](const DownloadRequest& request) { m_registry.pushToLocal(request); };
    }
    return [this](const DownloadRequest& request) { m_registry.pushRequest(request); };
}

bool LinkRouter::currentOnline() const {
    return m_registry.currentOnline();
}

}  // namespace vexel
