/*
 * Passes the dialog itself to its frame member during construction.
 */
#include "widgets/FramelessDialog.h"

FramelessDialog::FramelessDialog(QWidget* parent) : QDialog(parent), frame_(this) {}
