// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

class QMimeData;

namespace vexel {

// Whether a drag carries something that could be links or files.
bool carriesLinks(const QMimeData& data);

// The lines a drop adds: local files as their paths, other URLs as they are,
// plain text as its lines.
QStringList droppedLinks(const QMimeData& data);

}  // namespace vexel
