// What the fakes of vendor libraries and controls share: the log of the
// calls they saw.
#pragma once

#include <string>
#include <vector>

// The calls a fake saw, as its log writes them: "Name(1,2,3)" for a
// library's export, "Name[1]" or "Name:=2" for a control's property.
struct TFakeCallLog {
    std::vector<std::string> Calls;   // in call order

    // The calls of one name, in order.
    std::vector<std::string> CallsOf(const std::string& name) const
    {
        std::vector<std::string> result;
        for (const std::string& call : Calls)
            if (call.compare(0, name.size(), name) == 0 &&
                (call.size() == name.size() || std::string("([:").find(call[name.size()]) != std::string::npos))
                result.push_back(call);
        return result;
    }
};
