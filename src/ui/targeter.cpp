// The targeter's motion step.
#include "ui/targeter.h"

// Steps a point towards its target at a growing speed, returning before a zero step would be
// normalized.
void tTargeter::Update() {
    m_Speed += m_Acceleration;
    tVector2<float> step = m_Target - m_Position;
    if (step.x == 0 && step.y == 0) return;
    step.NormalizeMaxSpeed(m_Speed);
    m_Position += step;
}
