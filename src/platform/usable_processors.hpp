#pragma once

namespace walk {

// How many processors this process may run on: its affinity mask where the
// system has one (taskset, cgroups' cpusets, a job object), else the
// processors the system has. At least 1. A walk starts a second thread
// only when this is 2 or more: on one processor the thread would take
// turns with the walk instead of running beside it.
unsigned usable_processor_count();

}  // namespace walk
