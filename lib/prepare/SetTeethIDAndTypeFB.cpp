#include "prepare/SetTeethIDAndTypeFB.h"

SetTeethIDAndTypeFB::SetTeethIDAndTypeFB() { m_type = FB_SET_TEETH_ID_AND_TYPE; }

SetTeethIDAndTypeFB::~SetTeethIDAndTypeFB() = default;

void SetTeethIDAndTypeFB::OnFBOpen() {}

void SetTeethIDAndTypeFB::OnFBClose() {}
