// The exit code of the writer's failure in step, or Exit::Success when step ran through.
#pragma once
#include "pack/pack_error.h"

namespace pack {

template <typename Step>
Exit FailureCodeOf(Step&& step) {
  try {
    step();
  } catch (const PackError& failure) {
    return failure.ExitCode();
  }
  return Exit::Success;
}

}  // namespace pack
