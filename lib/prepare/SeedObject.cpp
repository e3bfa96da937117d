#include "prepare/SeedObject.h"

SeedObject::SeedObject() = default;
SeedObject::~SeedObject() = default;
