// Backup files edited as another controller's, for the window's restore: kept apart from the Qt
// code, whose "slots" keyword the passages' member of that name would meet.
#pragma once
#include <string>

namespace orvu::test {

// Rewrites the backup file at path as if taken from the controller of that serial number, which
// the backed-up one has since replaced: the file's own entry and every binding to it name that
// controller.
void RewriteAsTakenFrom(const std::string& path, unsigned serial);

}  // namespace orvu::test
