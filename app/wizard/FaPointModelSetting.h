#pragma once

#include <string>

// The FA-point model the wizard's predictors load: the text of
// Setting/faPointModel, passed as it is to the Landora constructor (empty: the
// program folder's "voxelbased-tf.pb" or else the heuristic; "heuristic";
// or a graph file, a relative one taken from the program folder).
std::string FaPointModelSetting();
