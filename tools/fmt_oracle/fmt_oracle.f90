! Oracle for the number-formatting engine: reads cases, writes each value under its descriptor.
! Input lines:  <kind> <hex bits, 16 digits> <descriptor>      kind: i (integer), 4 or 8 (real)
!               r<kind> <length, 3 digits> <text>               kind: i (int32), j (int64), 4, 8
! Output: one line per case, the input followed by the field between [ and ].
program fmt_oracle
  implicit none
  character(len=4096) :: line, buf
  character(len=200) :: desc
  integer(8) :: bits8, i8
  integer(4) :: bits4, i4, ios, n
  real(4) :: r4
  real(8) :: r8
  do
    read(*, '(a)', iostat=ios) line
    if (ios /= 0) exit
    if (line(1:1) == 'r') then
      read(line(4:6), '(i3)') n
      select case (line(2:2))
      case ('i')
        i4 = -123456789
        read(line(8:7+n), *, iostat=ios) i4
        write(*, '(a,i0,1x,z8.8)') trim(line(1:6))//' ', ios, i4
      case ('j')
        i8 = -1234567890123_8
        read(line(8:7+n), *, iostat=ios) i8
        write(*, '(a,i0,1x,z16.16)') trim(line(1:6))//' ', ios, i8
      case ('4')
        r4 = -1234.5
        read(line(8:7+n), *, iostat=ios) r4
        write(*, '(a,i0,1x,z8.8)') trim(line(1:6))//' ', ios, transfer(r4, bits4)
      case ('8')
        r8 = -1234.5_8
        read(line(8:7+n), *, iostat=ios) r8
        write(*, '(a,i0,1x,z16.16)') trim(line(1:6))//' ', ios, transfer(r8, bits8)
      end select
      cycle
    end if
    read(line(3:18), '(z16)') bits8
    desc = line(20:)
    select case (line(1:1))
    case ('i')
      write(buf, '(a,' // trim(desc) // ',a)', iostat=ios) '[', bits8, ']'
    case ('4')
      bits4 = int(bits8, 4)
      r4 = transfer(bits4, r4)
      write(buf, '(a,' // trim(desc) // ',a)', iostat=ios) '[', r4, ']'
    case ('8')
      r8 = transfer(bits8, r8)
      write(buf, '(a,' // trim(desc) // ',a)', iostat=ios) '[', r8, ']'
    end select
    if (ios /= 0) buf = '!'
    write(*, '(a)') trim(line(1:19)) // ' ' // trim(desc) // ' ' // trim(buf)
  end do
end program fmt_oracle
