#pragma once

// Registers the saves/ cases: what keeping a game's save memory costs the
// frame thread per check, and what a flushed write of the file costs.
void registerSaveMemoryBenchmarks();
