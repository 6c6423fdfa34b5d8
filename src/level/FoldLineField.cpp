/*
 * Reads and writes a fold line's axis as a JSON object of two points, and lists the fields a fold
 * line has in a level file. Read takes each end through ReadPoint under a scope of its own, and
 * fills the caller's pair only once both have parsed.
 */
#include "level/FoldLines2D.h"
#include "paper/EngineTypes.h"

namespace crease {

// A fold line's axis in level files: {"A": [x, y], "B": [x, y]}.
template <>
struct FieldCodec<Pair2D> {
    static bool ReadPoint(const json& v, Ref<Vector2D>& out, ReadContext& ctx)
    {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
            return ctx.Fail("expected a point [x, y]");
        out = Vector2D::New(v[0].get<double>(), v[1].get<double>());
        return true;
    }
    static bool Read(const json& v, Pair2D& out, ReadContext& ctx)
    {
        // With both keys present, the size check refuses an object that carries an extra one.
        if (!v.is_object() || !v.contains("A") || !v.contains("B") || v.size() != 2)
            return ctx.Fail("expected a line {\"A\": [x, y], \"B\": [x, y]}");
        Pair2D line;
        {
            ReadContext::Scope scope(ctx, ".A");
            if (!ReadPoint(v["A"], line.A, ctx))
                return false;
        }
        {
            ReadContext::Scope scope(ctx, ".B");
            if (!ReadPoint(v["B"], line.B, ctx))
                return false;
        }
        out = line;
        return true;
    }
    static json Write(const Pair2D& v, WriteContext&)
    {
        // A pair lacking either point is written as null, which Read refuses because it is not an
        // object.
        if (!v.A || !v.B)
            return nullptr;
        return {{"A", {v.A->x, v.A->y}}, {"B", {v.B->x, v.B->y}}};
    }
    static void Remap(Pair2D&, const RemapFn&) {}
};

void FoldLines2D::DescribeFields(FieldList& f)
{
    f.Add("line", &FoldLines2D::line);
    f.Add("conditionShowLineList", &FoldLines2D::conditionShowLineList).Optional();
    f.Add("conditionWinLineList", &FoldLines2D::conditionWinLineList).Optional();
}

} // namespace crease
