#pragma once

#include "engine/FieldCodec.h"

#include <string>
#include <utility>
#include <vector>

namespace crease {

// User-interface enumerations are written by name in files ("MiddleCenter"), which a designer
// can read; each enumeration lists its names by specialising EnumNames.
template <typename E>
const std::vector<std::pair<E, const char*>>& EnumNames();

template <typename E>
struct NamedEnumCodec {
    static bool Read(const json& v, E& out, ReadContext& ctx)
    {
        std::string known;
        for (const auto& [value, name] : EnumNames<E>()) {
            if (v.is_string() && v.get<std::string>() == name) {
                out = value;
                return true;
            }
            known += known.empty() ? "" : ", ";
            known += name;
        }
        return ctx.Fail("expected one of " + known);
    }
    static json Write(E v, WriteContext& ctx)
    {
        for (const auto& [value, name] : EnumNames<E>())
            if (value == v) return name;
        ctx.Fail("has a value without a name");
        return nullptr;
    }
    static void Remap(E&, const RemapFn&) {}
};

} // namespace crease
