#pragma once

// The separation right of the logged-in user on the open case: as its
// designer with "separateTeethBtn" from case status 15 on, otherwise with
// "manageSeparateTeethBtn".
bool HasSeparationRight();
