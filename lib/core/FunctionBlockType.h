#pragma once

#include <cstdint>

// Block id; 0 means no class has set it yet, 26 is never used.
enum FunctionBlockType : std::int32_t {
  FB_NONE = 0,
  FB_VIEWPOINT_CONTROL = 1,
  FB_ORIENTATION = 2,
  FB_REPAIR_MODEL = 3,
  FB_SPLIT_TEETH = 4,
  FB_VIRTUAL_ROOT = 5,
  FB_SET_TEETH_ID_AND_TYPE = 6,
  FB_MOVE_TOOTH = 7,
  FB_ADD_SPROUT_HAT = 8,
  FB_OCCLUSAL_INTERFERENCE = 9,
  FB_MOVE_ARCH = 10,
  FB_GINGIVA = 11,
  FB_TEETH_COLLISION = 12,
  FB_TOOTH_FEATURES = 13,
  FB_TREATMENT_PLAN = 14,
  FB_SAVE_FINAL_STATE = 15,
  FB_ATTACHMENT = 16,
  FB_SET_IPR = 17,
  FB_STATE_COMPARE = 18,
  FB_ADJUST_TOOTH_COORDINATE = 19,
  FB_TEETH_PROFILE = 20,
  FB_DENTAL_ARCH = 21,
  FB_CALCULATION = 22,
  FB_MEASURE_DISTANCE = 23,
  FB_GRID = 24,
  FB_AI_PROCESS = 25,
  FB_PRINT_TAG = 27,
  FB_PRINT_MODEL = 28,
  FB_TOOTH_NUMBER = 29,
  FB_ALIGN_PARAMETER = 30,
  FB_ALIGN_COLLISION = 31,
  FB_VIDEO_EXPORT_PARAMETER_SETTING = 32,
  FB_OUTPUT_TREATMENT_VIDEO = 33,
};

// Sort key of the dispatch list, compared unsigned; every block keeps 0.
enum FunctionBlockPriority : std::int32_t {
  FB_PRIORITY_DEFAULT = 0,
};

// Button of a block's mouse handler.
enum MouseEvent : std::int32_t {
  MOUSE_LEFT = 1,
  MOUSE_RIGHT = 2,
  MOUSE_MIDDLE = 3,
};

// The manager's last mouse action.
enum MouseState : std::int32_t {
  MOUSE_STATE_IDLE = 0,
  MOUSE_STATE_MOVE = 1,
  MOUSE_STATE_PRESS_MOVE = 2,
  MOUSE_STATE_PRESS = 3,
  MOUSE_STATE_DOUBLE_PRESS = 4,
  MOUSE_STATE_RELEASE = 5,
};

// Workflow step of the open case: 0 none, 1 orientation, 2 trimming, 3-8 the
// upper jaw, 9-14 the lower jaw, 15 end of preparation, 16 design.
using OperateStep = std::int32_t;

// Language of message texts: 0 Chinese, 1 English.
using LanguageType = std::int32_t;
