/*
 * Resets the readings by assigning a default-constructed MeterReadings over the current one.
 */
#include "engine/MeterReadings.h"

void MeterReadings::reset() noexcept
{
    *this = MeterReadings();
}
