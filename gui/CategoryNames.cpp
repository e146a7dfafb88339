// SPDX-License-Identifier: MIT
#include "gui/CategoryNames.h"
#include <string>

#include "base/Translator.h"
#include "core/downloads/CategoryList.h"

namespace vexel {

// Compares a built-in category with a static copy of the shipped list, kept so that the pointer
// from find stays valid; without a match the stored name is shown.
QString CategoryNames::of(const Category& category) {
    if (category.builtIn) {
        static const CategoryList shipped = CategoryList::builtIns();
        const Category* original = shipped.find(category.id);
        if (original != nullptr && original->name == category.name) {
            return QString::fromStdString(translate("category_" + category.id));
        }
    }
    return QString::fromStdString(category.name);
}

}  // namespace vexel
