/* The yardstick for a run's cost: the same dialogue as plain C with
   printf and scanf, and nothing else. */
#include <stdio.h>

/* %i also takes 0x hex and leading-0 octal, so 010 reads as 8. A word such as "fast" gives 0 and
   stays in stdin, so the next calls return 0 too. */
static int Ask(const char* prompt) {
    int answer = 0;
    printf("%s: ", prompt);
    if (scanf("%i", &answer) != 1) {
        answer = 0;
    }
    return answer;
}

int main(void) {
    /* Lower bounds in kHz; the tenth entry only closes row 8, keeping row + 1 in range. */
    static const unsigned frequencies[10] = {204000,  1331200, 1600000, 1866000, 2133000,
                                             2400000, 2666000, 2933000, 3200000, 4294967295U};
    static const int oldVoltages[10][3] = {
        {637, 637, 637}, {650, 637, 637}, {675, 650, 637}, {700, 675, 650}, {725, 700, 675},
        {750, 725, 700}, {775, 750, 725}, {800, 775, 750}, {800, 800, 775}, {0, 0, 0}};
    static const int newVoltages[10][3] = {
        {637, 637, 637}, {650, 637, 637}, {675, 650, 637}, {700, 675, 650},    {725, 700, 675},
        {750, 725, 700}, {850, 825, 800}, {950, 925, 900}, {1050, 1025, 1000}, {0, 0, 0}};
    const int oldShift = Ask("Enter old dvb shift");
    const unsigned frequency = (unsigned)Ask("Enter max ram freq (MHz)") * 1000U;
    const unsigned speedo = (unsigned)Ask("Enter soc speedo");
    const unsigned processId = speedo <= 1597 ? 0 : speedo <= 1708 ? 1 : 2;
    for (unsigned row = 0; row < 9; ++row) {
        if (frequency >= frequencies[row] && frequency < frequencies[row + 1]) {
            const int voltage = oldVoltages[row][processId] + 25 * oldShift;
            /* A shift of -26 on a 650 entry lands here and ends as invalid. */
            if (voltage == 0) {
                break;
            }
            /* Shift -2, 3200 MHz, speedo 1708: row 8, id 1, 800 - 50 = 750, then (750 - 1025) / 25
               = -11. The division is exact, as both tables hold 637 in the same places. */
            printf("New dvb table shift: %d", (voltage - newVoltages[row][processId]) / 25);
            return 0;
        }
    }
    puts("Invalid values!");
    return -1;
}
