#pragma once

// One reading of the folders, shared as it is between the loader that makes
// it, the models that show it and the saves that write it.
#include "records/front/folder_reading.h"

#include <memory>

namespace stampora::records_ui {

using Reading = std::shared_ptr<const stampora::records::TimesheetReading>;

} // namespace stampora::records_ui
