/*
 * Defines the single logging category that CallWithTypedText files its warnings under.
 */
#include "design/TypedTextCall.h"

Q_LOGGING_CATEGORY(lcNumericMove, "molvra.design.numbers")
