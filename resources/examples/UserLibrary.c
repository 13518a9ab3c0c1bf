/* The smallest library for the component "DLL import": two inputs, one
   output, the sum of the inputs in every step.

   Build:   cc -shared -fPIC -o libUserLibrary.so UserLibrary.c
   Then choose libUserLibrary.so in the component's settings (a project that
   names "UserLibrary.dll" finds it too when it lies in the same folder).

   Every array holds 101 values; in[i] is input i, out[i] output i, both
   counted from the top; user[] is kept with the project, user[100] is the
   component's number. */

unsigned char NumInputs(void)
{
    return 2;
}

unsigned char NumOutputs(void)
{
    return 1;
}

void Calculate(long double* in, long double* out, long double* user)
{
    (void)user;
    out[0] = in[0] + in[1];
}
