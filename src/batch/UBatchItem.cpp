/*
 * Formats the progress mark that opens an item's log lines: 12.5 gives "- [12.50%] ".
 */
#include "batch/UBatchItem.h"

#include "framework/UFixedFormat.h"

std::string IBatchItemContext::ProgressPrefix(double aProgress) {
  return "- [" + FormatFixed(aProgress, 5, 2) + "%] ";
}
