#include "protocol/CandidatePortRange.h"

namespace cfg {

std::string CandidatePortName(int number) { return "COM" + std::to_string(number); }

}  // namespace cfg
