#pragma once

#include "core/ToothID.h"
#include "tests/support/SyntheticTeeth.h"

class MolvraData;
class ToothObject;

namespace molvra::test {

// A crown of the tooth's shape (CrownShapeOfTooth), posed as in the case
// frame of the feature tools: the long axis of an upper tooth points to
// -y and of a lower one to +y (both tilted 12 degrees about z), the facial
// side faces +z for upper and -z for lower teeth, and the tooth sits
// offset from the origin. Its FA point and axes are known (SyntheticTooth).
// scale multiplies every size of the crown (1: natural size).
SyntheticTooth MakeFeatureCrown(ToothID id, int resolution = 8, double scale = 1.0);

// The crown as the tooth of that id in a case whose jaws exist: crown and
// tooth mesh, boundary line, the frame on the crown's axes with an identity
// transform, and no features.
ToothObject* AddFeatureTooth(MolvraData& data, ToothID id, const SyntheticTooth& crown);

}  // namespace molvra::test
