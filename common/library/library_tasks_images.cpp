#include "common/library/library_tasks_images.h"

namespace library_tasks_images {
#include "library_tasks_images/library_tasks_images_pixdata.h"
}
