// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "core/downloads/Category.h"

namespace vexel {

// The name a category shows: a shipped one in the user's language while it
// keeps the name Vexel gave it, else the name the user chose.
class CategoryNames {
public:
    static QString of(const Category& category);
};

}  // namespace vexel
