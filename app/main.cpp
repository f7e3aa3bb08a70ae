/*
 * Sets up the application and creates its form before handing control to Run.
 */
#include "TApplication.h"
#include "Unit1.h"

int main(int argc, char* argv[]) {
    TApplication Application(argc, argv);
    Application.Initialize();
    Application.setTitle("Tolvane");
    Application.CreateForm<TForm1>();
    Application.Run();
    return 0;
}
