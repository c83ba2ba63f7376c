// Reading a frame plan in the plan tests: the plan at a time, and the draws
// of one layer (overlays and finishing layers alike), in drawing order.
#pragma once

#include <vector>

#include "show/frame_plan.h"

inline FramePlan plan_at(float t) {
    FramePlan plan;
    plan_frame(t, &plan);
    return plan;
}

inline std::vector<PlanDraw> draws_of(const FramePlan &plan, int layer) {
    std::vector<PlanDraw> out;
    for (int i = 0; i < plan.draw_count; i++)
        if (plan.draws[i].layer == layer) out.push_back(plan.draws[i]);
    for (int i = 0; i < plan.finish_count; i++)
        if (plan.finish[i].layer == layer) out.push_back(plan.finish[i]);
    return out;
}
