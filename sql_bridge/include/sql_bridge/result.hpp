// The SQL service reports through the native half's one result type.
#pragma once

#include "common/result.hpp"

namespace sql_bridge {

using kelvora::Error;
using kelvora::ok_status;
using kelvora::Result;
using Status = kelvora::VoidResult;

}  // namespace sql_bridge
