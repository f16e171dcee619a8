// tTargeter: moves a point towards a target with a speed that grows at every step; the moving
// windows (animated and transition windows) glide along it. TMODE is their shared mode.
#pragma once

#include "util/vector2.h"

// 0 moving in, 1 arrived, 2 not started (animated window) or moving out (transition window),
// 3 closed, 4 close at once.
enum TMODE : int { kModeMovingIn = 0, kModeArrived = 1, kModeMovingOut = 2, kModeClosed = 3, kModeCloseNow = 4 };

class tTargeter {
public:
    // One step: the speed grows by the acceleration, then the position moves by at most the
    // speed towards the target, landing on it exactly when closer than that.
    void Update();
    bool IsDone() const { return m_Position == m_Target; }

    tVector2<float> m_Target;
    tVector2<float> m_Position;
    float m_Speed = 1.0f;
    float m_Acceleration = 0.0f;
};
