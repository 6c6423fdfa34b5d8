#pragma once

#include <nlohmann/json_fwd.hpp>

namespace crease {

// A component that has something to say in the headless runner's `state` line derives from this
// as well; `out` is the component's own JSON object, already holding its "type".
class StateReporter {
public:
    virtual void ReportState(nlohmann::json& out) const = 0;

protected:
    ~StateReporter() = default;
};

} // namespace crease
