/*
 * Gives the ad hook an empty body, so calling it changes nothing.
 */
#include "ads/AdsShow.h"

void AdsShow::ShowAd() { }
