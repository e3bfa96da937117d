#include "arch/TeethProfileFB.h"

#include "core/ConsoleLog.h"

TeethProfileFB::TeethProfileFB() { m_type = FB_TEETH_PROFILE; }

TeethProfileFB::~TeethProfileFB() = default;

void TeethProfileFB::OnFBOpen() {}

void TeethProfileFB::OnFBClose() {}

void TeethProfileFB::OnSliderClick(int value) { LOG_INFO("value ", value, ": does nothing yet"); }

void TeethProfileFB::SetWindowRightWidthPercent(double percent) { LOG_INFO("share ", percent, ": does nothing yet"); }

void TeethProfileFB::SetWindowWidth(int width) { LOG_INFO("width ", width, ": does nothing yet"); }

int TeethProfileFB::GetSliderMaxValue() {
  LOG_INFO("no section yet: 0");
  return 0;
}

int TeethProfileFB::GetSliderValue() {
  LOG_INFO("no section yet: 0");
  return 0;
}
